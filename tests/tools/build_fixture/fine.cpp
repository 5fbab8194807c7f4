// A program that builds without a word.
int main()
{
    return 0;
}
