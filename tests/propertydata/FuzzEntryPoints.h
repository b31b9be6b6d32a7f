#pragma once

// One entry point per reader of the property data: the bytes become the
// reader's file, the reader takes it, and whatever it made is used once, so
// that a sanitizer sees every byte it kept. They never fail; a crash or a
// sanitizer report is the finding. The same functions serve a fuzzer.

#include <cstddef>
#include <cstdint>

void FuzzXmlDocument(const uint8_t* data, size_t size);
void FuzzUserInfo(const uint8_t* data, size_t size);
void FuzzLinkFile(const uint8_t* data, size_t size);
void FuzzReadingRule(const uint8_t* data, size_t size);
// A whole workbook file, .xlsx or .xls.
void FuzzWorkbook(const uint8_t* data, size_t size);
// The bytes as the sheet part of an otherwise sound .xlsx package, so that
// the sheet reader sees them past the zip layer's checks.
void FuzzXlsxSheetPart(const uint8_t* data, size_t size);
