#include "app/qelMainFrame.h"

qelMainFrame::qelMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ブリンケルトデザイナー3"));
    resize(1024, 768);
}
