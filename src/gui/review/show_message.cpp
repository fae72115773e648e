// The display of the selected message: its name, log line, header, body and
// envelope, and whether it can be relayed or archived.

#include "core/platform/errors.h"
#include "core/review/dispositions/error_detail.h"
#include "core/review/log/log_line_layout.h"
#include "core/review/message/envelope_name.h"
#include "core/review/message/message_pair.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/local_text.h"
#include "gui/review/quarantine_review.h"
#include "gui/review/review_additions.h"
#include "gui/widgets/bounded_text.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/whole_text.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

namespace gryndle {

namespace {

const char* const NoEnvelopeCaption = "(no envelope)";

// What the display keeps of a message pair, cut lines marked in the local code page.
const TShownLimits& ShownLimits() {
    static const TShownLimits limits{.CutMark = LocalCutMark()};
    return limits;
}

// Each line one block of the pane, as the layout would show it in one line.
void ShowLines(QPlainTextEdit* memo, const std::vector<std::string>& lines, const TLineBounds& bounds) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts.append(ShownLine(Local(line), bounds));
    memo->setPlainText(texts.join(QLatin1Char('\n')));
}

// The header is the sender's to write, the mail server's and the relays' lines
// among it: a directional control shows, so it reorders no text after it.
const TLineBounds HeaderPaneBounds{};
// The body is read in its own order, each line a paragraph of its own.
const TLineBounds BodyPaneBounds{.ShowDirectionalControls = false};

} // namespace

void QuarantineReview::ShowNoSelection() {
    window_.ShowNoMessage();
    additions_->ExplainMoveButtons(true, true);
    AntiRelayLine.clear();
    CurrentMessage.clear();
}

void QuarantineReview::ShowSelectedMessage() {
    int position = additions_->SelectedPosition();
    if (position < 0) {
        ShowNoSelection();
        return;
    }
    if (static_cast<std::size_t>(position) >= MessageNames.size())
        throw EListError(position);
    const std::string name = MessageNames[static_cast<std::size_t>(position)];
    // Until the display is complete, no message is the target of a disposition.
    CurrentMessage.clear();
    AntiRelayLine.clear();
    window_.SetMessageButtonsEnabled(false);

    window_.ShowMessageCaption("Current Message: <" + Local(name) + ">");
    // Read back from the log: the index holds no line text.
    const std::optional<TLogLine> logLine = ConcerningFile(FileAt(Settings.LogFile), [&] {
        return LogIndex.FindLine(UpperAscii(ListedName(name)), ShownLimits().LineLength);
    });
    window_.ShowLogLine(logLine ? logLine->Shown(ShownLimits().CutMark) : std::string());

    window_.HeaderPane()->setPlainText(QStringLiteral(" "));
    window_.BodyPane()->setPlainText(QStringLiteral(" "));
    SetCutCaption(window_.FieldLabel(TMessageField::Subject), QStringLiteral("Subject:"));
    SetCutCaption(window_.FieldLabel(TMessageField::SmtpTo), QStringLiteral("RCPT TO:"));
    SetCutCaption(window_.FieldLabel(TMessageField::SmtpFrom), QStringLiteral("MAIL FROM:"));
    SetCutCaption(window_.FieldLabel(TMessageField::To), QStringLiteral("To:"));
    SetCutCaption(window_.FieldLabel(TMessageField::From), QStringLiteral("From:"));

    const std::string messageFile = Settings.TrashDirectory + name;
    TMessageContent content = ConcerningFile({name, Settings.TrashDirectory},
                                             [&] { return ReadMessageFile(messageFile, ShownLimits()); });
    if (!additions_->ShowDecodedHeader(window_.HeaderPane(), content.HeaderLines, content.DeclaredCharset))
        ShowLines(window_.HeaderPane(), content.HeaderLines, HeaderPaneBounds);
    ShowLines(window_.BodyPane(), content.BodyLines, BodyPaneBounds);
    for (auto [field, line] :
         {std::pair{TMessageField::Subject, &content.Subject}, std::pair{TMessageField::To, &content.To},
          std::pair{TMessageField::From, &content.From}}) {
        if (!line->empty())
            additions_->ShowHeaderCaption(window_.FieldLabel(field), *line, content.DeclaredCharset);
    }

    // Which spelling of the envelope was read, and any other that stands: a stranger's planted one shows.
    const std::vector<std::string> envelopes = EnvelopeSpellings(Settings.TrashDirectory, name);
    const std::string envelopeName = EnvelopeName(Settings.TrashDirectory, name);
    std::string envelopeTip = "Envelope: " + envelopeName;
    if (envelopes.size() > 1)
        envelopeTip += "\nMore than one envelope stands; Relay and Archive refuse to pick one:";
    for (std::size_t i = 1; i < envelopes.size(); ++i)
        envelopeTip += " " + envelopes[i];
    window_.SetMessageTip(Local(envelopeTip));
    TEnvelope envelope;
    try {
        envelope = ReadEnvelopeFile(Settings.TrashDirectory + envelopeName, ShownLimits());
    } catch (const EInOutError& error) {
        // A message whose envelope is gone is shown and stays the target of
        // Delete and Archive, which need none: it would otherwise stall every refresh.
        if (error.ErrorCode() != oscode::FileNotFound)
            throw EDetailedError(error.what(),
                                 FileErrorDetail(error.ErrorCode(), {envelopeName, Settings.TrashDirectory}));
        envelope.SMTPFrom += " " + std::string(NoEnvelopeCaption);
        envelope.SMTPTo += " " + std::string(NoEnvelopeCaption);
    }
    SetCutCaption(window_.FieldLabel(TMessageField::SmtpFrom), Local(envelope.SMTPFrom));
    SetCutCaption(window_.FieldLabel(TMessageField::SmtpTo), Local(envelope.SMTPTo));

    const bool relayable = DirIsWritable(Settings.RelayDirectory);
    const bool archivable = DirIsWritable(Settings.ArchiveDirectory);
    window_.SetMessageButtonsEnabled(true);
    window_.SetMoveButtonsEnabled(relayable, archivable);
    additions_->ExplainMoveButtons(relayable, archivable);
    AntiRelayLine = content.AntiRelay;
    CurrentMessage = name;
}

} // namespace gryndle
