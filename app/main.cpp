// plinthor: the window.
#include "app/application.h"

int main(int argc, char* argv[]) { return plinthor::app::RunPlinthor(argc, argv); }
