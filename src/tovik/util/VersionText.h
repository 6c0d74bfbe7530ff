#pragma once

// A device's version text "a.b" as the number a x 100 + b, the form in which
// every API-version threshold of the device library is written: "6.43" is
// 643, "1.5" is 105, "7" is 700. The text "1.3" alone counts as "1.30" (130),
// because the devices that send it mean version 1.30. An absent text, or one
// without a first number, gives 0. Only the first 15 characters are read;
// further parts after the second are ignored.
int VersionTextToNumber(const char* text);
int VersionTextToNumberW(const wchar_t* text);
