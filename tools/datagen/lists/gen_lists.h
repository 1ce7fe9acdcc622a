// The text lists of the DATAS root (languages, design resolution, exit pictures, cursor,
// fonts, music, detail and texture levels) and the MACHINES folder.
#pragma once
#include <string>
#include <vector>

namespace dg {

// Reads data/lists/<NAME>.TXT, validates it and emits it enciphered.
void GenerateLists();

// The characters the bitmap font has a glyph for (Windows-1252): digits, A-Z, the blank,
// ! " $ % & ( ) + , - . / : < > ? @ _ and the capitals A, O, U with umlaut.
bool HasGlyph(char c);

}  // namespace dg
