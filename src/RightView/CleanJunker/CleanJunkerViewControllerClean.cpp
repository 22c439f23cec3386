// The clean of the junk cleaner: the busy page, the worker that deletes the chosen items, and the
// result shown when it is over.
#include "RightView/CleanJunker/CleanJunkerViewController.h"

#include "Public/CheckBoxImage.h"
#include "Platform/FileOperations.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/CommUtiGraphics.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TextImageButton.h"
#include "RightView/CleanJunker/CleanJunkerListView.h"
#include "RightView/CleanJunker/JunkOutlineModel.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "Public/junkView.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>

#include <algorithm>
#include <utility>

// Does nothing before the view is loaded, during a scan, or while m_isCanClick is false, so a
// second click cannot start a second clean. What follows is ordered: lock the controls, detach the
// outline from the trees, then start the worker.
void CleanJunkerViewController::beginCleanFile()
{
    if (!isViewLoaded() || !m_isCanClick || m_scanning)
        return;
    m_services.usage->logFeatureUse(QStringLiteral("click_junk_clean"));

    // Cleared before the worker starts: the detail, check box, select-all and sort handlers test
    // this flag and return early until cleanFinished() sets it again.
    m_isCanClick = false;
    m_cleanTotalSize = 0;
    m_cleanFailedCount = 0;
    m_cleanBut->setEnabled(false);
    m_backHomeButton->setEnabled(false);
    // An earlier clean leaves this label in rich-text mode, see cleanTotalSize().
    m_totalSizeLabel->setTextFormat(Qt::PlainText);
    m_totalSizeLabel->setText(QStringLiteral("清理垃圾文件，请稍候..."));

    for (int j = 0; j < m_allListViewArr.size(); ++j) {
        CleanJunkerListView* row = m_allListViewArr.at(j);
        row->checkBox()->setEnabled(false);
        row->detailButton()->setEnabled(false);
        // Only rows whose category has something selected show the loading view. The index check
        // covers a row that has no tree.
        if (j < int(m_allTypeArr->size()) && JunkSelection::hasSelectedDirectChild((*m_allTypeArr)[size_t(j)].get())) {
            row->loadingView()->show();
            row->loadingView()->raise();
        }
    }

    // The worker changes the trees without locks: nothing on this thread reads them until the
    // completion. The outline lets go of them now.
    m_outlineModel->setCategory(nullptr, false);
    // This pointer does not own its node. Null also makes updateSelectionUI() and
    // sortApplicationJunk() return at once.
    m_selectTreeNode = nullptr;

    std::vector<KwTreeNode*> categories;
    for (int i = 0; i < categoryCount(); ++i)
        categories.push_back((*m_allTypeArr)[size_t(i)].get());
    // The worker holds the trees too, so they outlive the page should it go first.
    std::shared_ptr<KwTreeNode::NodeList> trees = m_allTypeArr;
    // Local copies, so that the worker's function captures no this and can go on after the page is
    // destroyed. The cleaner is shared; files is a plain pointer and has to outlive the work.
    std::shared_ptr<JunkCleaner> cleaner = m_services.cleaner;
    FileOperations* files = m_services.files;
    m_life.runInBackground([cleaner, files, trees, categories] { return cleaner->runClean(categories, *files); },
                           [this](JunkCleaner::Result result) { cleanFinished(result); });
}

void CleanJunkerViewController::cleanFinished(const JunkCleaner::Result& result)
{
    // Stored before cleanEnd(), whose result text reads both values. The page accepts clicks again
    // only once the rows and the text are up to date.
    m_cleanTotalSize = result.cleanTotalSize;
    m_cleanFailedCount = result.cleanFailedCount;
    m_backHomeButton->setEnabled(true);
    cleanEnd();
    m_isCanClick = true;
}

void CleanJunkerViewController::cleanEnd()
{
    for (int j = 0; j < categoryCount(); ++j) {
        CleanJunkerListView* row = m_allListViewArr.at(j);
        KwTreeNode* root = (*m_allTypeArr)[size_t(j)].get();
        row->setBSelect(false);
        row->detailButton()->setEnabled(false);

        // Measured again from the tree, which now holds what is left. A negative sum is clamped
        // first, because -1 cast to quint64 would become an enormous size.
        const qint64 left = JunkCleaner::calculateTotalSize(root);
        root->setSize(CommUti::convertVolSpace(quint64(std::max<qint64>(0, left))));
        row->sizeLabel()->setText(root->size());

        row->checkBox()->setEnabled(false);
        row->setCheckBoxImage(CheckBoxImage::disabled());
        row->detailButton()->hide();
        row->loadingView()->hide();
    }
    m_completedLabel->show();
    m_totalSize = 0;
    cleanTotalSize();
}

void CleanJunkerViewController::cleanTotalSize()
{
    // The same string is put into the sentence and passed below as the part to highlight, so both
    // must come from this one conversion.
    const QString size = CommUti::convertVolSpace(quint64(std::max<qint64>(0, m_cleanTotalSize)));
    const QString text =
        m_cleanFailedCount < 1
            ? fillIn(QStringLiteral("已经从您的Mac中清理%@垃圾文件，再次清理请返回首页重新扫描。"), {size})
            : fillIn(QStringLiteral("已清理%@，另有%ld项未能删除，请重新扫描后重试。"),
                     {size, QString::number(m_cleanFailedCount)});
    m_totalSizeLabel->setTextFormat(Qt::RichText);
    m_totalSizeLabel->setAlignment(Qt::AlignCenter);
    m_totalSizeLabel->setText(CommUtiGraphics::setStringFontWithMainStr(text, getColor(68, 68, 68, 1.0), size,
                                                                getColor(108, 200, 121, 1.0), m_normalLable->font(),
                                                                m_selectFileLabel->font(), 16.0f));
}
