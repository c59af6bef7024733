#include "platform/app/app.h"

int main(int argc, char** argv) { return ka::RunApp(argc, argv); }
