#include <windows.h>

#include "printer/port_action.h"
#include "win32/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    rq::SetActionProgram("rq4700-teste");
    return rq::RunApplication(instance, showCommand);
}
