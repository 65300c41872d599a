#pragma once

/// Maps the Chinese font names that layouts and templates ask for ("黑体",
/// "宋体", "隶书", …) to CJK fonts that are installed, so that nothing
/// renders as boxes on a machine without the Windows fonts.
void installChineseFontSubstitutes();
