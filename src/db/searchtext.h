#pragma once
// The text side of full-text search: how section text is cut into the index's
// tokens, how a query's terms become index phrases or scan patterns, and where
// terms stand in a text. No database access here.

#include "fulltext.h"

#include <QString>
#include <QStringList>

namespace velmora::searchtext {

// Number of characters (Unicode code points) of a text.
int CharCount(const QString &text);

// The index form of a text: one token per pair of neighbouring characters
// (case-folded), separated by blanks; empty for a text of fewer than two characters.
QString BigramTokens(const QString &text);

// The index phrase of a term of two or more characters: its bigram tokens in
// quotes, which match exactly the texts that hold the term.
QString MatchPhrase(const QString &term);

// A LIKE pattern in the program's wildcards that matches a text holding the term.
QString ContainsPattern(const QString &term);

// Where the terms stand in the text, case ignored: sorted, overlaps merged,
// in QString positions.
TextRanges FindAll(const QString &text, const QStringList &terms);

// A short one-line excerpt of text around the first of the terms, and where
// the terms stand in it.
void MakeSnippet(const QString &text, const QStringList &terms, QString *snippet, TextRanges *marks);

} // namespace velmora::searchtext
