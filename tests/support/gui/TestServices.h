#pragma once

#include "Host/TServices.h"

// The program's services for a GUI test, which makes them once its folders are set, as main()
// does. End() destroys them (writing the settings back); the next Get() makes them afresh from
// the files, so a test that removed the files starts from the defaults.
namespace TestServices {

TServices &Get();
void End();

} // namespace TestServices
