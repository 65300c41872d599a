#pragma once

#include <QString>

class ProgramFolder;

/// The demo studio's documents, made on the installed studio through the
/// documents' own logic (not by writing rows), so that stock and the
/// members' accounts agree with them: the program's data module opens the
/// installation and works as the demo manager "001". Throws InstallError.
void addDemoDocuments(const ProgramFolder& folder, const QString& keyFile);
