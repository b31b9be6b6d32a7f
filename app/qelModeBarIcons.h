// Pictures of the buttons on the page-list and two-colour bars, drawn from
// our own drawings at the bar's size.
#pragma once

#include <QIcon>

QIcon ModeBarIcon(const char* drawing);
