#!/usr/bin/env bash
# Times "quellora-cli on DATE" as a whole process against Debian's remind answering the same
# question for the same reminders (one-off, weekly, monthly, yearly and daily, written in each
# program's own form), at 10 000 and 100 000 reminders, the two run in alternation so that a busy
# machine weighs on both alike, 30 runs each (mean and median); CPU time (perf's task-clock) when
# perf is there, else wall time.
# Then "quellora-cli list" at 100 000 reminders and "quellora-cli fire" over 7 days with 1 000.
# Prints figures only; it never fails on a time.
#
#   bench/reminders/on-date-vs-remind.sh [BUILD_DIR]   (default build-release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build-release}"
cli="$build/src/main/quellora-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake --build $build --target quellora-cli)" >&2; exit 1; }
command -v remind >/dev/null || { echo "remind is not installed" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
query=2026-03-16
runs=30

# Reminder i: kind i%5 (0 once, 1 weekly, 2 monthly, 3 yearly, 4 daily), time (i%24):(i*7%60).
make_sets() {
  local n="$1" home="$work/home-$1"
  "$cli" --home "$home" home >/dev/null
  sqlite3 "$home/data/tx.dat" <<SQL
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < $n),
rows AS (
  SELECT i, i % 5 AS kind,
         (i % 24) / 24.0 + ((i * 7) % 60) / 1440.0 AS tod,
         CASE i % 5
           WHEN 0 THEN julianday('2026-01-01', '+' || (i % 365) || ' days')
           WHEN 1 THEN julianday('2026-01-05', '+' || (i % 7) || ' days')
           WHEN 2 THEN julianday(printf('2026-01-%02d', 1 + i % 28))
           WHEN 3 THEN julianday(printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28))
           ELSE julianday('2026-01-01')
         END - julianday('1899-12-30') AS day
  FROM seq)
INSERT INTO txsj (ksdate, jsdate, txfs, txrw, txzt, txlx, txbt, txnr, nltx, cfsj, xhcs, cfdw,
                  tqsj, bytx, txjm, txdate, cftx, gqtx)
SELECT day + tod, day + tod, CASE kind WHEN 0 THEN 0 WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 4
       ELSE 1 END, 0, 0, '普通提醒', 'r' || i, 'r' || i, 0, 0, 0, 1, 0, 0, 0, day + tod, 0, 0
FROM rows;
SQL
  awk -v n="$n" 'BEGIN {
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ");
    split("Mon Tue Wed Thu Fri Sat Sun", wd, " ");
    split("31 28 31 30 31 30 31 31 30 31 30 31", len, " ");
    for (i = 0; i < n; i++) {
      at = sprintf("AT %02d:%02d", i % 24, (i * 7) % 60);
      k = i % 5;
      if (k == 0) {
        d = i % 365; m = 1;
        while (d >= len[m]) { d -= len[m]; m++ }
        printf "REM %d %s 2026 %s MSG r%d\n", d + 1, mon[m], at, i;
      } else if (k == 1) printf "REM %s %s MSG r%d\n", wd[1 + i % 7], at, i;
      else if (k == 2) printf "REM %d %s MSG r%d\n", 1 + i % 28, at, i;
      else if (k == 3) printf "REM %d %s %s MSG r%d\n", 1 + i % 28, mon[1 + i % 12], at, i;
      else printf "REM %s MSG r%d\n", at, i;
    }
  }' > "$work/reminders-$n.rem"
}

# Milliseconds of one run: CPU time with perf, else wall time.
one_ms() {
  if command -v perf >/dev/null; then
    perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {printf "%.3f", $1}'
  else
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$(( end - start )) 'BEGIN {printf "%.3f", ns / 1e6}'
  fi
}

# Mean and median milliseconds of $runs runs of two commands, run in turn:
# "meanA meanB medianA medianB" on one line. Single runs on a shared machine now and then take
# several times their usual time; the median is what a run usually costs.
alternate_ms() {
  local a_cmd="$1" b_cmd="$2" a_all="" b_all=""
  for _ in $(seq "$runs"); do
    a_all+="$(eval "one_ms $a_cmd") "
    b_all+="$(eval "one_ms $b_cmd") "
  done
  summary() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1; s += $1}
    END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", s / NR, m}'; }
  read -r a_mean a_median < <(echo "$a_all" | summary)
  read -r b_mean b_median < <(echo "$b_all" | summary)
  echo "$a_mean $b_mean $a_median $b_median"
}

unit=$(command -v perf >/dev/null && echo "CPU ms" || echo "ms")
printf '%-10s %16s %16s %8s %16s %16s %8s %12s %12s\n' reminders "quellora $unit" \
  "remind $unit" ratio "quellora median" "remind median" ratio "quellora n" "remind n"
for n in 10000 100000; do
  make_sets "$n"
  home="$work/home-$n"
  file="$work/reminders-$n.rem"
  q_count=$("$cli" --home "$home" on "$query" | wc -l)
  r_count=$(remind -q -r "$file" "$query" | grep -c '^r[0-9]')
  read -r q_ms r_ms q_med r_med < <(alternate_ms "\"$cli\" --home \"$home\" on $query" \
    "remind -q -r \"$file\" $query")
  ratio=$(awk -v q="$q_ms" -v r="$r_ms" 'BEGIN {printf "%.2f", q / r}')
  ratio_med=$(awk -v q="$q_med" -v r="$r_med" 'BEGIN {printf "%.2f", q / r}')
  printf '%-10s %16s %16s %8s %16s %16s %8s %12s %12s\n' "$n" "$q_ms" "$r_ms" "$ratio" "$q_med" \
    "$r_med" "$ratio_med" "$q_count" "$r_count"
done

home="$work/home-100000"
listed=$("$cli" --home "$home" list | wc -l)
start=$(date +%s%N)
"$cli" --home "$home" list >/dev/null
end=$(date +%s%N)
echo "list of $listed reminders: $(( (end - start) / 1000000 )) ms, $(one_ms "$cli" --home "$home" list) $unit"

home="$work/home-fire"
"$cli" --home "$home" home >/dev/null
sqlite3 "$home/data/tx.dat" "ATTACH '$work/home-10000/data/tx.dat' AS src;
  INSERT INTO txsj SELECT * FROM src.txsj WHERE id <= 1000;"
start=$(date +%s%N)
fired=$("$cli" --home "$home" fire --from "$query 00:00:00" --to "2026-03-22 23:59:59" | wc -l)
end=$(date +%s%N)
echo "fire over 7 days, 1000 reminders: $(( (end - start) / 1000000 )) ms, $fired firings"
