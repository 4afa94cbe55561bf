#pragma once
// Small services that windows of many parts of the program share: handing a file
// or an address to the desktop, and keeping the pane sizes of a splitter.

#include <QString>

class QSplitter;

namespace kelst {

// Opens a file (a relative path is taken from the application folder) or a web or
// mail address with the desktop's program for it; the caller learns nothing of
// failures. Always 0.
int OpenDocument(const QString& target);

// Writes every pane's width and height (twips) under <pane name>Width and
// <pane name>Height into the section of ZkKelst.ini in the application folder.
// A pane's name is its widget's object name.
void SaveSplitterLayout(const QString& section, QSplitter* splitter);

// Gives every pane the stored size along the splitter's direction when the stored
// value is greater than 0; missing and bad values leave the pane as it is.
void RestoreSplitterLayout(const QString& section, QSplitter* splitter);

}  // namespace kelst
