#pragma once

#include <QFont>

// A font of the window layouts, by its Windows family name and pixel height. Where the family is
// missing, the nearest metric-compatible one stands in.
QFont fonte(const char *familia, int pixels, bool negrito = false);
