/*
 * Places a select-all box at a fixed spot in a list's header and passes its clicks to the list's
 * model.
 */
#include "Public/HeaderCheckBox.h"

#include "Public/CheckedTableModel.h"
#include "Public/TemplateImage.h"

#include <QHeaderView>
#include <QIcon>

HeaderCheckBox::HeaderCheckBox(QHeaderView* header, CheckedTableModel* model)
    : QToolButton(header), m_model(model)
{
    setAutoRaise(true);
    setIconSize(QSize(16, 16));
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    setGeometry(24, 5, 16, 16);
    // The QPointer turns null once the model is destroyed, so a later click does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->chooseAllOrNone();
    });
}

void HeaderCheckBox::setImageName(const QString& name)
{
    m_imageName = name;
    setIcon(QIcon(imageNamed(name)));
}
