#pragma once

#include <QString>

class QComboBox;
class QWidget;
class SettingsStore;

// The destination combo box 1023: "源目录" (each source's own folder) and the
// folders chosen with the browse button, newest first. The first five items
// persist as "OutputDir1" to "OutputDir5".

// Selects the first item whose text begins with text, ignoring letter case,
// searching from the item after start to the end and then from the first
// item on (start -1: the whole list in order), as a combo box's
// select-string does. Returns its index, or -1 with the selection unchanged.
int SelectItemBeginningWith(QComboBox& combo, const QString& text, int start);

// Puts the stored history into the (empty) combo and selects the item that
// begins with the stored "OutDir"; none is selected when none matches. A
// value after an empty one may not fit in its place and is then not shown.
void LoadDestinationHistory(QComboBox& combo, const SettingsStore& store);

// Where the browse button's folder picker opens: the selected destination
// when it is an existing folder, else (for "源目录", no selection or a
// folder that is gone) the home folder.
QString BrowseStartFolder(const QComboBox& combo);

// The browse button: asks for a folder, starting at BrowseStartFolder.
// A folder already listed with the same text is selected; any other becomes
// the second item and is selected. Cancelling changes nothing.
void BrowseDestination(QComboBox& combo, QWidget* parent);

// Writes the first five items as "OutputDir1" to "OutputDir5"; values
// beyond the number of items are left as they are.
void SaveDestinationHistory(const QComboBox& combo, SettingsStore& store);
