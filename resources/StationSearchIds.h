/*
 * Numbers dialog 563 and its eight controls; the postal-code halves and the address fields share
 * the run 773 to 776.
 */
#pragma once

// The company wizard's station and postal-code search.

constexpr unsigned IDD_USERINPUT_LINENAME = 563;
constexpr unsigned IDC_LN_ZIP_UPPER = 773;
constexpr unsigned IDC_LN_ZIP_LOWER = 774;
constexpr unsigned IDC_LN_ZIP_LOOKUP = 689;
constexpr unsigned IDC_LN_PREF = 1064;
constexpr unsigned IDC_LN_ADDRESS1 = 775;
constexpr unsigned IDC_LN_ADDRESS2 = 776;
constexpr unsigned IDC_LN_LINE = 1014;
constexpr unsigned IDC_LN_STATION = 1015;
