#include <windows.h>

#include "win32/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    return rq::RunApplication(instance, showCommand);
}
