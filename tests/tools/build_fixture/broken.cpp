// A program whose statement does not end: the compiler's error names this file and line 5.
int main()
{
    int count = 0;
    count = 1 // the statement left open
        return count;
}
