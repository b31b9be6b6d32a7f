#pragma once

// Qt's own windows in the program's language: the toolkit's Japanese texts
// (standard buttons, file dialogs), the Japanese locale for dates and
// numbers, and the file dialogs' type names, which the toolkit's own
// translation leaves in English. FALSE when the translation is not
// installed; the locale is set all the same.
bool InstallToolkitLanguage();
