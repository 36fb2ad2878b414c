#pragma once

#include <QString>

#include <cstdio>

namespace quellora::cli {

// One line of text, UTF-8, to the stream.
void Print(std::FILE *stream, const QString &text);
// A content may hold tabs and line breaks (the content viewer edits several lines); the output
// keeps one reminder per line and one field per tab.
QString OneLine(QString text);
// The message on standard error behind "quellora-cli: "; the exit codes of an error (1) and of
// a usage error (2).
int Fail(const QString &message);
int Usage(const QString &message);

}  // namespace quellora::cli
