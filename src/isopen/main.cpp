// Started by the status panel each time it opens. It has nothing to do on this system and ends at
// once; the panel neither waits for it nor reads it.
int main() { return 0; }
