#pragma once

#include "foundation/clock.h"
#include "foundation/installation_settings.h"
#include "foundation/program_folder.h"
#include "foundation/secrets.h"
#include "foundation/settings.h"

/// What the program knows about where it runs: its folder, the workstation's
/// Default.ini, the installation settings, the user's secret key and the
/// clock. Created once at start-up (or per test) and handed down.
struct AppContext
{
    explicit AppContext(const ProgramFolder& folder,
                        const QString& keyFile = SecretStore::defaultKeyFilePath())
        : folder(folder), settings(folder.defaultIni()), installation(folder.installationIni()),
          secrets(keyFile)
    {
    }

    ProgramFolder folder;
    Settings settings;
    InstallationSettings installation;
    SecretStore secrets;
    Clock clock;
};
