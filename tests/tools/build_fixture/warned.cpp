// A program that builds with a warning: the variable is set and never read.
int main()
{
    int unread = 0; // the warning
    return 0;
}
