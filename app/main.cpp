#include "app/driver.h"

int main()
{
    runProgram();
}
