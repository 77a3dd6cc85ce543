#pragma once

class QDialog;

// The options panel was drawn in dialog units for a face whose Latin
// letters are half an em wide; the faces that stand in for it have wider
// ones, so a few texts would run into their neighbours. This moves those
// neighbours, by pixels, on the dialog as built (before its layout is
// captured):
//  - the quality label keeps its whole text, and its edit and up-down keep
//    a gap after it;
//  - the rotation row is packed from its first radio: each arrow follows
//    its radio's text after a gap, and the next radio the arrow;
//  - the width and height edits show five digits (the width growing
//    rightwards, the height leftwards from the edge it shares with the type
//    box).
void FitOptionsPanelToTexts(QDialog& dialog);
