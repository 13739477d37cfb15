#pragma once

#include "core/RecordPipeline.h"
#include "core/TlmStore.h"

// One pipeline into a store, as the window's, for the whole run: before each input the
// store is emptied and no reception is carried, as at start. A new store per input (a
// thousand record slots) would cost far more than most inputs.
inline RecordPipeline& FreshPipeline()
{
    static TlmStore store;
    static RecordPipeline pipeline = [] {
        RecordPipeline made;
        made.AddSink(store);
        return made;
    }();
    store.ClearRecords();
    pipeline.Receive({});
    return pipeline;
}
