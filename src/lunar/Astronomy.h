#pragma once

// Positions of the Sun and times of new moons, precise enough to place an event to within
// seconds for the years 1899–2101. Times are Julian Ephemeris Days (Terrestrial Time) unless a
// name says otherwise.
namespace quellora::astronomy {

// The Sun's apparent geocentric longitude in degrees, 0 ≤ λ < 360 (true equinox of date,
// nutation and aberration included).
double SunApparentLongitude(double jde);

// The moment near jdeGuess (within a few days) when the apparent longitude equals longitude.
double SunLongitudeMoment(double longitude, double jdeGuess);

// The true new moon of lunation k; k = 0 is the new moon of 2000-01-06.
double NewMoon(int k);

// The lunation whose mean new moon lies nearest to jde.
int NearestLunation(double jde);

// Terrestrial Time minus Universal Time, in seconds.
double DeltaTSeconds(double jde);

// The Julian day number of the Beijing (UTC+8) civil day in which the moment jde falls.
int BeijingDay(double jde);

}  // namespace quellora::astronomy
