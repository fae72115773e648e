#pragma once
// Labels and panes that show a message's header lines: as written with the
// decoded text on the tooltip, or decoded with the line as written on it.

#include "gui/mail_text/header_text.h"

#include <QString>

#include <string>
#include <vector>

class QLabel;

namespace gryndle {

// As SetCutCaption for a header line; where it holds MIME encoded words, the
// tooltip's second line gives the decoded text. The caption stays as written.
void SetHeaderCaption(QLabel* label, const QString& caption);

// The caption shows the line decoded; its tooltip the line as written.
void SetDecodedHeaderCaption(QLabel* label, const std::string& line, const THeaderCharsets& charsets);

// Every line decoded, one text for a pane.
QString DecodedHeaderLines(const std::vector<std::string>& lines, const THeaderCharsets& charsets);

} // namespace gryndle
