// Linked with every object of the computations and nothing of the windows:
// building it is the check. Running it does nothing.
int main() { return 0; }
