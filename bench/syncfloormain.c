/* quorvane-sync-floor WORKDIR ROOT: bench/syncfloor.c as a process of its own, which prints what
 * it saw. */

#include <stdio.h>

#include "bench/syncfloor.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WORKDIR ROOT\n", argv[0]);
        return 2;
    }
    struct SyncFloorCount count;
    if (syncFloor(argv[1], argv[2], &count) != 0) {
        perror(argv[1]);
        return 2;
    }
    printf("%ld lists, %ld bytes, %ld cards\n", count.lists, count.bytes, count.cards);
    return 0;
}
