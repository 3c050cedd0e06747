#pragma once

/* The floor of sync --all over lists in step (bench/syncfloor.c): the register, every list and
 * its status read whole, every vdir listed and every card file fstatat'd. */

#ifdef __cplusplus
extern "C" {
#endif

struct SyncFloorCount
{
    long lists;
    long bytes;
    long cards;
};

/* The lists registered in workDir, each with its vdir rootDir/LIST; returns 0, or -1 when the
 * register or either folder cannot be read. */
int syncFloor(const char *workDir, const char *rootDir, struct SyncFloorCount *count);

#ifdef __cplusplus
}
#endif
