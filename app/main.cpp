#include "app/run.h"

// Identity for tools that read it from the executable, in a section of its own.
__attribute__((section(".tavro_info_plist"), used)) static const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CFBundleName</key>\n\t<string>Tavro</string>\n"
    "\t<key>CFBundleShortVersionString</key>\n\t<string>1.0.1</string>\n"
    "\t<key>CFBundleVersion</key>\n\t<string>1.0.1</string>\n"
    "</dict>\n</plist>\n";

int main() { tavro::run(); }
