#pragma once

// Helpers of the QR encoder tests: read back the data bit stream of an
// encoder, and render a symbol to a PNG that zbarimg decodes.

#include "output/CQRCodeEncoder.h"

#include <QString>

#include <string>
#include <vector>

struct QRSegment {
    char mode;   // 'N', 'A', 'B' or 'K'
    int count;   // characters (Kanji: pairs)
    bool operator==(const QRSegment&) const = default;
};

// Walks m_dataCodewords for m_nDataBits bits with the count widths of the
// encoder's version; fills `segments` and the bytes the stream stands for.
// Returns false when the stream is malformed.
bool ParseQRDataStream(const CQRCodeEncoder& enc, std::vector<QRSegment>& segments, std::string& bytes);

// "N10 B3 K2": the segments written compactly for readable failures.
std::string SegmentsToString(const std::vector<QRSegment>& segments);

// Writes the symbol as a PNG, 4 pixels a module, with a 4-module quiet zone.
bool WriteQRPng(const CQRCodeEncoder& enc, const QString& path);

// Runs `zbarimg --raw -q -Sbinary` on `path`; the decoded bytes, or an error
// text starting with "error:" (a missing zbarimg included).
std::string DecodeWithZbar(const QString& path);
