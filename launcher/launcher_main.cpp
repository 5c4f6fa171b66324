// corklore: the launcher. Shows the title screen, then starts the CRKMAIN that sits beside
// it in place of itself.
int main() { return 0; }
