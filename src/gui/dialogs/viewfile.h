#pragma once
// The file viewer: one text file, whole and read-only, in a modal window.

#include <QDialog>
#include <QTimer>

#include <string>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace gryndle {

class TViewFileDialog : public QDialog {
    Q_OBJECT

public:
    explicit TViewFileDialog(QWidget* parent = nullptr);

    // The caption from the path; the file's text when it is a plain file. Raises
    // "Cannot open file %s" for a file that exists but cannot be opened.
    void Prepare(const std::string& path);
    // Keeps OKButton centred in ButtonPanel.
    void ButtonPanelResize();
    // Whether part of the file is still to be added to the text.
    bool Loading() const { return loader_.isActive(); }

    QFrame* ButtonPanel = nullptr;
    QPushButton* OKButton = nullptr;
    QFrame* MemoPanel = nullptr;
    QPlainTextEdit* Memo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A large file is shown from its first part at once and filled in behind,
    // a part per turn of the event loop, so the window never freezes for long.
    QString NextPart();
    void LoadMore();

    std::string pending_;
    std::size_t pendingAt_ = 0;
    QTimer loader_;
};

// Shows the file in a viewer until the user closes it.
void ViewFile(const std::string& path);

} // namespace gryndle
