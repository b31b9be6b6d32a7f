/*
 * Offers two ways to make an outline and passes on the text of whichever dialog the user
 * completes. Each button runs its dialog on top of this one; IDOK there copies the text into
 * m_result and accepts, anything else rejects this dialog too, so the user does not return to the
 * choice.
 */
#include "propertydata/dlgThingOutline.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/ThingOutlineFields.h"
#include "propertydata/dlgThingOutlineDataBase.h"
#include "propertydata/dlgThingOutlineSample.h"

#include <QPushButton>
#include <QVBoxLayout>

dlgThingOutline::dlgThingOutline(QWidget* parent) : QDialog(parent)
{
    const QString caption = QStringLiteral("物件概要枠の作成");
    setObjectName(QStringLiteral("IDD_%1").arg(IDD_THING_OUTLINE));
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto* layout = new QVBoxLayout(this);
    auto* bySample = NamedItem(new QPushButton(QStringLiteral("サンプルを使う"), this), IDC_OUTLINE_BY_SAMPLE, "サンプルを使う");
    auto* byDatabase =
        NamedItem(new QPushButton(QStringLiteral("物件データを使う"), this), IDC_OUTLINE_BY_DATABASE, "物件データを使う");
    for (QPushButton* b : {bySample, byDatabase}) {
        // Keeps Enter from pressing one of the two choices merely because it has the focus.
        b->setAutoDefault(false);
        b->setMinimumSize(260, 48);
        layout->addWidget(b);
    }
    layout->addLayout(AddOkCancelButtons(this));
    connect(bySample, &QPushButton::clicked, this, [this] { OnBySample(); });
    connect(byDatabase, &QPushButton::clicked, this, [this] { OnByDatabase(); });
}

int dlgThingOutline::DoModal()
{
    // Text from an earlier run must not survive into a run that ends without a new outline.
    m_result.Empty();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void dlgThingOutline::OnBySample()
{
    dlgThingOutlineSample sample(this);
    if (sample.DoModal() != IDOK) {
        reject();
        return;
    }
    m_result = sample.GetText();
    accept();
}

void dlgThingOutline::OnByDatabase()
{
    dlgThingOutlineDataBase records(this);
    if (records.DoModal() != IDOK) {
        reject();
        return;
    }
    m_result = records.GetResult();
    accept();
}
