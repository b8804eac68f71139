/*
 * The record goes last because it holds the list and properties.
 */
#include "database/TEXT_BLOCK.h"

#include "database/EL_PROP.h"

void destroy_text_block(TEXT_BLOCK* block) {
    if (!block)
        return;
    free_block_list(block);
    prop_list_free(block->props);
    delete block;
}
