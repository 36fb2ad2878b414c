/*
 * Program entry point: hands the arguments to RunApplication and returns its exit status.
 */
#include "app/Application.h"

int main(int argc, char *argv[]) { return quellora::RunApplication(argc, argv); }
