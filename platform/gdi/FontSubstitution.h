#pragma once

// The Windows faces the program names (in documents, dialogs and defaults)
// are drawn with the IPA fonts installed beside it: proportional faces with
// the proportional IPA faces, fixed-pitch ones with the fixed ones.

#include <QString>
#include <QStringList>

// The installed family to draw `face` with (the face itself when it is not
// one of ours). A leading '@' (vertical-writing face) is dropped.
QString SubstituteFaceName(const QString& face);
// The families to try in turn: the substitute, then a Japanese fallback so
// that Japanese text never comes out as empty boxes.
QStringList FaceFamilies(const QString& face);
