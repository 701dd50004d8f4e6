/* The demo: builds a small tree of named objects the way an application
 * names its windows, groups and controls, finds them again by full name
 * and prints the library's class view of the tree. */
#include <ketrel.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main()
{
    Ketrel *window = new Ketrel("main");
    Ketrel *group = new Ketrel("buttons");
    group->ParentClass(window);
    const char *labels[] = {"ok", "cancel", "help"};
    for (const char *label : labels) {
        Ketrel *button = new Ketrel("button");
        button->Name(label);
        button->ParentClass(group);
    }

    printf("objects below main:\n");
    for (Ketrel *o = Ketrel::ScanObjects("main.", nullptr); o; o = Ketrel::ScanObjects("main.", o))
        printf("  %s\n", o->FullName());

    Ketrel *ok = FindObject(".ok");
    printf("found .ok: %s\n", ok ? ok->FullName() : "(none)");

    char path[] = "/tmp/ketrel_demo.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    close(fd);
    writeObjectTree(path);
    printf("\nclass view:\n");
    if (FILE *f = fopen(path, "r")) {
        char line[256];
        while (fgets(line, sizeof line, f))
            fputs(line, stdout);
        fclose(f);
    }
    unlink(path);

    DeleteObjectTree("main", 0);
    return FindObject("main") ? 1 : 0;
}
