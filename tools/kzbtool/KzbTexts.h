#pragma once

// A page for the scripts that edit texts and titles again: each kind of
// text object once, at fixed places, so that a script knows where to click.

class kvoDocument;

namespace kzb {

// On an A4 portrait first page (0.1 mm): a vertical text "駅から徒歩五分" in
// (300, 300, 700, 1500); a leader-line text "最寄駅" whose line runs from
// (1700, 900) to its text at (1300, 400); a balloon "新築" in
// (300, 1800, 1000, 2300); the title banners "売地" in
// (1100, 1300, 1900, 1600) and "新築戸建" in (1100, 1800, 1900, 2100); a
// locked text "ロック中" in (1200, 2400, 1900, 2700). Returns the count, 6.
int GenerateTexts(kvoDocument& doc);

} // namespace kzb
