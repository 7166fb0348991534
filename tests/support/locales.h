#pragma once
// Russian locales for the tests, generated once with localedef into a directory to put
// in LOCPATH: "ru_RU.UTF-8", whose C decimal point is ",", "RUS", the name the programs
// ask for, in Windows-1251, and "ru_RU", whose name does not say its charset, ISO-8859-5.

#include <string>

// The directory, or "" when the locales could not be generated.
std::string russian_locales();
