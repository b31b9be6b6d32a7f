#pragma once

// The property-outline text: what the current reading rule makes of one
// record of the property list, item by item. A pure function of its inputs,
// so that the import dialog's preview and its tests read the same rule.

#include "platform/text/CString.h"
#include "propertydata/PropertyListReader.h"
#include "propertydata/ReadingRule.h"

struct OutlineOptions {
    bool firstLineNames = true;   // the list's first line holds column names
    bool lineBreak = true;        // "\r\n" after each item, else one space
    bool showEmpty = false;       // items and units without a value stand too
};

enum class OutlineResult {
    Text,        // text holds the outline
    NoSelection, // no list row chosen: the preview is emptied
    NoRecord,    // the row is not in the table: the preview keeps its text
};

// listRow: the selected row of the record list, -1 for none. List row r is
// table row r, or r + 1 when the first line holds names.
OutlineResult BuildOutlineText(const ReadingRule& rule, const PropertyRecordTable& table, int listRow,
                               const OutlineOptions& options, CString& text);

// The values of one item's slots for one record, as the outline joins them
// (without the item's name).
CString OutlineItemValues(const RuleItem& item, const PropertyRecordTable& table, const std::vector<CString>& record,
                          bool showEmpty);

// The message for OutlineResult::NoRecord (code page 932).
CString OutlineNoRecordMessage();
