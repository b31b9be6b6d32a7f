#pragma once

// Dialog and control ids of the property data and company information.

// The folder choice over the link file's picture folders.
constexpr unsigned IDD_FOLDER_SELECT = 718;
constexpr unsigned IDC_FOLDER_LIST = 1583;
