// Qt's own dialogs speak the program's language.
#include "QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

TEST(QtTranslations, DialogButtonsAndFilePanelsReadInChinese)
{
    // Held for the whole test and declared first, so it outlives the dialogs: a QTranslator that
    // is destroyed is also removed from the application.
    const std::unique_ptr<QTranslator> translator(QtTranslations::install());
    ASSERT_TRUE(translator);

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // A file panel as the pages open it: Qt's own, not the desktop's.
    QFileDialog panel;
    // A native panel would have no Qt button box for findChild to find.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFiles);
    const QDialogButtonBox* panelButtons = panel.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(panelButtons);
    QStringList texts;
    for (const QAbstractButton* button : panelButtons->buttons())
        texts.append(button->text());
    // The order of the buttons depends on the platform's style, so the texts are sorted before
    // comparing.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("取消"), QStringLiteral("打开(&O)")}));
}
