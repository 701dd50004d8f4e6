/* Prints the sizes of the library's public objects that the start-up
 * window is made of, as compiler options for bench/xlib/startup.c built
 * with its object model (see object_model.h): "-DBUTTON_OBJECT_BYTES=N
 * -DGROUP_OBJECT_BYTES=M".  Needs the library's headers only, not the
 * library.  Built and run by bench/heap.sh. */
#include <ketrel/button.h>
#include <ketrel/group.h>

#include <cstdio>

int main()
{
    printf("-DBUTTON_OBJECT_BYTES=%zu -DGROUP_OBJECT_BYTES=%zu\n", sizeof(button), sizeof(group));
    return 0;
}
