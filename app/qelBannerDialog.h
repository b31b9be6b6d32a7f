#pragma once

// The title dialog "タイトルの文字・形状編集": the text of a title banner, its
// writing direction, face, bold and italic, shadow, the three colours and
// one of twelve shapes chosen from live samples; a box locks the banner's
// position. It works on its own copy of the style record.

#include "drawing/model/kvoKinds.h"
#include "platform/base/Types.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/text/CString.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class CWnd;
class CPushedButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class kvo2DBanner;
class kvo2DBannerDraw;
class kvoColorPicker;
class qelBannerDialog;
class qelObjectPreviewView;

constexpr UINT IDD_BANNER = 279;
constexpr int IDC_BANNER_TEXT = 710;
constexpr int IDC_BANNER_VERTICAL = 738;
constexpr int IDC_BANNER_HORIZONTAL = 1139;
constexpr int IDC_BANNER_FACE = 686;
constexpr int IDC_BANNER_BOLD = 711;
constexpr int IDC_BANNER_ITALIC = 1099;
constexpr int IDC_BANNER_SHADOW = 1136;
constexpr int IDC_BANNER_TEXT_COLOR = 1140;
constexpr int IDC_BANNER_FILL_COLOR = 1116;
constexpr int IDC_BANNER_LINE_COLOR = 1117;
constexpr int IDC_BANNER_PREVIEW = 681;
constexpr int IDC_BANNER_LOCK = 1109;
constexpr int IDC_BANNER_SAMPLES = 101;

// The banner dialog as the drawing library's tools and the view run it:
// style is read as the dialog's starting record (its text may be a
// %%token%%) and, on IDOK, holds the chosen text, shape, colours and flags;
// positionLock (may be NULL) the lock box. Cancel changes neither.
int RunBannerDialog(CWnd* parent, kvoBannerParam* style, BOOL* positionLock);
