// Intrusive doubly linked lists: a node carries its own neighbour pointers (Prev, Next), so one
// record can sit on several lists at once through different pairs of fields.
#pragma once

template <typename Node, Node *Node::*Prev, Node *Node::*Next>
struct Links {
    // Appends node, on no list of these links, after tail.
    static void append(Node *&head, Node *&tail, Node *node)
    {
        node->*Prev = tail;
        node->*Next = nullptr;
        if (tail)
            tail->*Next = node;
        else
            head = node;
        tail = node;
    }

    // Takes node off the list from head to tail that holds it; its links are cleared.
    static void remove(Node *&head, Node *&tail, Node *node)
    {
        if (node->*Prev)
            (node->*Prev)->*Next = node->*Next;
        else
            head = node->*Next;
        if (node->*Next)
            (node->*Next)->*Prev = node->*Prev;
        else
            tail = node->*Prev;
        node->*Prev = node->*Next = nullptr;
    }
};
