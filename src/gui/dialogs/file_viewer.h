#pragma once
// The file viewer: one text file, read-only, in a modal window.

#include "core/dialog_rules/viewer_blocks.h"
#include "core/dialog_rules/viewer_pace.h"
#include "core/dialog_rules/viewer_text.h"

#include <QDialog>
#include <QMargins>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace gryndle {

class FileViewer : public QDialog {
    Q_OBJECT

public:
    // textCeiling: the most of the file's bytes the viewer holds.
    explicit FileViewer(QWidget* parent = nullptr, std::uint64_t textCeiling = ViewerTextCeiling);
    ~FileViewer() override;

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
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // A large file is shown from its first part at once and filled in behind,
    // a part per turn of the event loop, so the window never freezes for long.
    void LoadMore();
    void FinishLoading();
    QString NextText(const std::string& part);
    QString Ready(const QString& text);
    // Gives the window its designed outer size, frame included, once the frame is known.
    void FitOuterSize();

    std::uint64_t textCeiling_;
    std::unique_ptr<TViewerText> text_;
    QStringDecoder decoder_;
    TViewerBlocks blocks_;
    TViewerPace pace_;
    // The first block that the last part changed.
    int lastPartBlock_ = 0;
    QTimer loader_;
    std::optional<QMargins> fittedFrame_;
};

// Shows the file in a viewer until the user closes it.
void ViewFile(const std::string& path);

} // namespace gryndle
