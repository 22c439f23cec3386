#pragma once

#include <QString>
#include <QWidget>

class FastTypeViewDelegate;
class OnlyImageButton;
class QAbstractButton;
class QLabel;
class junkView;

// One row of the junk cleaner's overview, one per junk category (644 × 73): the category's icon,
// title and description, a detail button just after the title, the category's size and its check
// box at the right. While a clean works on the category a white loading view with a busy picture
// covers the size and the check box. Clicks on the check box and the detail button go to the
// delegate with the row's tag.
class CleanJunkerListView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 644;
    static constexpr int kHeight = 73;

    explicit CleanJunkerListView(QWidget* parent = nullptr);

    // Whether the row's category counts as wholly selected (kept for the page, not shown).
    bool bSelect() const { return m_bSelect; }
    void setBSelect(bool select) { m_bSelect = select; }

    // The category index, handed to the delegate with every click.
    qint32 tag() const { return m_tag; }
    void setTag(qint32 tag) { m_tag = tag; }

    // The page; not owned. Without one the row ignores clicks.
    FastTypeViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(FastTypeViewDelegate* delegate) { m_delegate = delegate; }

    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subTitleLabel() const { return m_subTitleLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    // Hidden until the page shows it during a clean.
    junkView* loadingView() const { return m_loadingView; }
    // The busy picture inside the loading view.
    QLabel* loadingImageView() const { return m_loadingImageView; }
    OnlyImageButton* detailButton() const { return m_detailButton; }

    // The check box, an image button; clicking it calls checkBoxButtonAction().
    QAbstractButton* checkBox() const;
    // Shows the named check-box image ("checkbox-checked", "checkbox-halfchecked", "checkbox-unsel",
    // "checkbox-unsel-disable") in every state of the button.
    void setCheckBoxImage(const QString& name);
    // The name last given to setCheckBoxImage; a new row shows "checkbox-unsel".
    QString checkBoxImage() const { return m_checkBoxImage; }

    // Gives the detail button its images, places it just after the title (x = detailButtonX of the
    // title label's text, its y and size kept) and wires it to detailButtonAction().
    void setDetailButtonFrame();
    // The detail button's x for a title: 72 plus the title's width in the title font (18-point
    // "Helvetica Light", or its declared fallback where that face is missing), measured within
    // 391 × 19 with word wrapping; 72 for an empty title.
    static double detailButtonX(const QString& title);

    // The detail button's action: hands the tag to the delegate, if any.
    void detailButtonAction();
    // The check box's action: hands the tag to the delegate, if any.
    void checkBoxButtonAction();

private:
    bool m_bSelect = false;
    qint32 m_tag = 0;
    FastTypeViewDelegate* m_delegate = nullptr;
    QLabel* m_iconImageView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subTitleLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    junkView* m_loadingView = nullptr;
    QLabel* m_loadingImageView = nullptr;
    OnlyImageButton* m_detailButton = nullptr;
    OnlyImageButton* m_checkBox = nullptr;
    QString m_checkBoxImage;
};
