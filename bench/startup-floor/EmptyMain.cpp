// The floor of a program that only starts and ends, beside zarel-render --version and --help.
int main()
{
    return 0;
}
