#pragma once

// A document as JSON: the header, its key/value pairs and the object tree.

#include <QJsonObject>

class kvoDocument;
class kvoGraphicObject;

namespace kzb {

QJsonObject DumpObject(kvoGraphicObject* object);
QJsonObject DumpDocument(kvoDocument& doc);
// Objects in the tree below the canvas, pages not counted.
int CountObjects(kvoDocument& doc);

} // namespace kzb
